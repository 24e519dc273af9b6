// Ids of the vacuum monitor's dialog templates.
#define IDD_VACUUM_MONITOR              10003
#define IDD_TRIP_LEVELS                 10004
#define IDC_VACUUM_CLOSE                10062
#define IDC_TRIP_LEVELS                 10063
