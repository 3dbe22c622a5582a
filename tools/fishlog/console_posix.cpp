#include "commands.h"

// Arguments and the terminal already speak UTF-8 here.
int main(int argc, char** argv) { return fishlog::fishlogMain(argc, argv); }
