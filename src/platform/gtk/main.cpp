// The product: the compiled-in site over the public network, nothing read
// from the command line, the environment or a configuration file.
#include "platform/gtk/app_main.hpp"

int main() { return tavrine::gtk::runApp({}); }
