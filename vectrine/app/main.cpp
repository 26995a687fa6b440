// The program: its application object and the framework's start.
#include "app/VectrineApp.h"

CVectrineApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
