/*
 * Passes the command line to tessaline_main() and exits with its result.
 */
#include "tessaline_main.h"

int main(int argc, char** argv)
{
    return tessaline_main(argc, argv);
}
