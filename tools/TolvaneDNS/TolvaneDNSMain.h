// Entry of the DNS service program: load the configuration named on the command line and serve it.
#pragma once

namespace TolvaneDNSMain {

// Returns the process exit status.
int main(int argc, char** argv);

} // namespace TolvaneDNSMain
