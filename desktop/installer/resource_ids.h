/* Resource numbers of the installer, shared by its resource script and code. */
#ifndef DESKTOP_INSTALLER_RESOURCE_IDS_H
#define DESKTOP_INSTALLER_RESOURCE_IDS_H

/* Resource types. */
#define RT_PAYLOAD 100      /* 1 INI, 2 uninstaller, 3 CAB, 4 help document */
#define RT_PAYLOAD_NAME 101 /* the file names of the payloads, NUL-terminated */
#define RT_PAGE_TEXT 102    /* 4 welcome, 5 licence */
#define RT_PRODUCT 103      /* 2 the product name */

#define ID_PRODUCT_NAME 2
#define ID_WELCOME_TEXT 4
#define ID_LICENSE_TEXT 5

/* Dialogs. */
#define IDD_WELCOME 1
#define IDD_LICENSE 2
#define IDD_FRAME 151
#define IDB_HEADER 149

/* Controls. */
#define IDC_BODY 6
#define IDC_HEADER_BAND 1030
#define IDC_ACCEPT 1031
#define IDC_DECLINE 1032
#define IDC_BACK 1033
#define IDC_HEADER_LABEL 4545

/* String table. */
#define IDS_NO_MANAGER 1
#define IDS_SETUP 2
#define IDS_NO_FOLDER 3
#define IDS_WRITE_FAILED 4
#define IDS_MISSING_INFO 5
#define IDS_NO_UNINSTALL_ENTRY 6
#define IDS_WELCOME_SUBTITLE 7
#define IDS_WELCOME_TITLE 8
#define IDS_LICENSE_TITLE 9
#define IDS_LICENSE_SUBTITLE 10

#endif
