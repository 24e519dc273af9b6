//{{NO_DEPENDENCIES}}
// Symbols of example.rc, kept the way resource editors write them.
//
#define IDR_MAINFRAME                   128
// Dialog ids need to be unique only among dialogs, so they may share numbers with other resource
// types.
#define IDD_ABOUT                       100
#define IDD_SETTINGS                    101
#define IDD_LEGACY                      102
#define IDB_LOGO                        130

#define IDC_BASE                        1000
// The parentheses keep the sum whole inside a larger expression. The results are 1001 and 1002,
// and the literal ids go on from 1003, so raising IDC_BASE would make them collide.
#define IDC_NAME                        (IDC_BASE + 1)
#define IDC_COUNT                       (IDC_BASE + 2)
#define IDC_SHOW_GRID                   1003
#define IDC_AUTOSCALE                   1004
#define IDC_MODE_FAST                   1005
#define IDC_MODE_SLOW                   1006
#define IDC_POLARITY_POS                1007
#define IDC_POLARITY_NEG                1008
#define IDC_DETECTOR                    1009
#define IDC_HISTORY                     1010
#define IDC_OFFSET                      1011
#define IDC_LOG                         1012
#define IDC_PROGRESS                    1013
#define IDC_SLIDER                      1014
#define IDC_APPLY                       1015
#define IDC_UNITS                       1016
#define IDC_VERSION                     1017
#define IDC_SUMMARY                     1018

// String resources are stored in blocks of sixteen; 61000 to 61004 all fall in one block.
#define IDS_APP_TITLE                   61000
#define IDS_READY                       61001
#define IDS_QUOTED                      61002
#define IDS_TWO_LINES                   61003
#define IDS_COLUMNS                     61004

// Above 0x7FFF, so these ids fit 16 bits only when treated as unsigned.
#define ID_FILE_OPEN                    32771
#define ID_APP_EXIT                     32772

// Next default values for new objects
//
#ifdef APSTUDIO_INVOKED
#ifndef APSTUDIO_READONLY_SYMBOLS
#define _APS_NEXT_RESOURCE_VALUE        131
// Each of these counters is one past the highest value used above: 32773 follows 32772, and 1019
// follows 1018. Only a resource editor defines APSTUDIO_INVOKED, so ordinary builds skip the
// block.
#define _APS_NEXT_COMMAND_VALUE         32773
#define _APS_NEXT_CONTROL_VALUE         1019
#define _APS_NEXT_SYMED_VALUE           101
#endif
#endif
