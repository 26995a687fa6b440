// The story editor's toolbar: its commands, picture and tips.
#pragma once

#define IDC_STORYED_TOOLBAR 211
#define IDB_STORYED_TOOLS 239
#define ID_STORYED_SHOW_FORMATTING 1575
#define IDS_STORYED_TIPS 3124
#define ID_STORYED_OK 3346
#define ID_STORYED_BOLD 32905
#define ID_STORYED_ITALIC 32906
#define ID_STORYED_SIZE 32951
#define ID_STORYED_FONT 32952
#define ID_STORYED_ZOOM 33154
