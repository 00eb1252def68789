// Program shell and frame dispatch.
int AppMain(int, char**) { return 0; }
