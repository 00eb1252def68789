// Process entry: everything else is the shell's.
int AppMain(int argc, char** argv);

int main(int argc, char** argv) { return AppMain(argc, argv); }
