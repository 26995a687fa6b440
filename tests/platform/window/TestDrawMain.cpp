// The test program on its own: run it on a desktop to see it.
#include <afxwin.h>

int main(int argc, char **argv) { return AfxWinMain(argc, argv); }
