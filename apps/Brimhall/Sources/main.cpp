/*
 * Passes the arguments to BrimhallApp::run, whose result becomes the exit code.
 */
#include "BrimhallApp.h"

int main(int argc, char** argv) {
    return BrimhallApp::run(argc, argv);
}
