/* A C89 program that finds the engine with pkg-config. */
#include "check_example.h"

int main(void)
{
   return check_example("pkg-config consumer");
}
