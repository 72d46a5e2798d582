// Included before every C++ source of the Windows builds (cmake/Project.cmake).
// The standard library declares its string and stream templates as
// instantiated inside itself; a program then links the library's whole
// string instantiation, about 30 KiB, of which it uses a few functions. With
// the declarations off, each program instantiates what it uses.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
