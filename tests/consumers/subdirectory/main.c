/* A C program built together with velmora by add_subdirectory(). */
#include "check_example.h"

int main(void)
{
   return check_example("add_subdirectory consumer");
}
