/* The product the desktop programs install and remove, and the names of the
   files the installer writes. Plain preprocessor text: the resource scripts
   include it as well as the C++ sources. */
#ifndef DESKTOP_COMMON_PRODUCT_H
#define DESKTOP_COMMON_PRODUCT_H

/* The install folder, the uninstall entry and resource 103/2 all take this name. */
#define DESKTOP_PRODUCT "Feltmoor"

/* The program's name on the handset, which the application manager removes. */
#define DESKTOP_HANDSET_PROGRAM "Feltmoor"

/* Payload file names (resources 101/1..4). */
#define DESKTOP_INI_NAME "Feltmoor.ini"
#define DESKTOP_UNINSTALLER_NAME "Uninstall.exe"
#define DESKTOP_CAB_NAME "Feltmoor.cab"
#define DESKTOP_HELP_NAME "FeltmoorHelp.doc"

#endif
