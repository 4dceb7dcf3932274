/*
 * Hands the command line to the namespaced entry and exits with its result.
 */
#include "TolvaneDNSMain.h"

int main(int argc, char** argv) {
    return TolvaneDNSMain::main(argc, argv);
}
