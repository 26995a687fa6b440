// Test pages of the data wizard: the first and last pages and question
// pages under the template ids the wizard finds them by.
#pragma once

#define IDD_TEST_FIRST 2700
#define IDD_TEST_LAST 2701
#define IDD_TEST_TEXT 2580
#define IDD_TEST_PICTURE 2576
#define IDD_TEST_RANDOM 2583
#define IDD_TEST_OBJECT 2586
#define IDD_TEST_ENVELOPE 2581
#define IDD_TEST_SHADE 2540
#define IDD_TEST_CONTRAST 2650
#define IDC_TEST_HINT 5009
#define IDC_TEST_PROMPT 5012
#define IDC_TEST_ANSWER 5017
