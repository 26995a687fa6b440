// Identifiers shared by the test resource scripts.
#define IDS_GREETING 100
#define IDS_ONLY_OWN 101
#define IDS_LONG 102
#define IDS_SURROGATE 103
#define IDS_EMPTY 104
#define IDR_MAIN 128
#define IDD_SAMPLE 200
#define IDC_NAME 1001
#define IDC_OK_BUTTON 1002
#define IDR_DATA 300
#define IDR_INLINE 301
#define IDR_LANG 302
#define ID_SAMPLE_CMD (WM_USER + 7)
