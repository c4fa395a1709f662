// hostsim: loads the mode as the host would and runs commands.
#include "hostsim/sim_host.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
