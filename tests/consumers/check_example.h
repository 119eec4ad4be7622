/* check_example.h - renders example 1 through the installed engine and checks
   known pixels; prints what it found under the name `who`. Returns 0 when all
   is well, 1 otherwise. */
#ifndef CHECK_EXAMPLE_H
#define CHECK_EXAMPLE_H

#ifdef __cplusplus
extern "C" {
#endif

int check_example(const char *who);

#ifdef __cplusplus
}
#endif

#endif
