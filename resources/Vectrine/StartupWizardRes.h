// Resource ids of the start-up wizard (StartupWizard.rc2): its template, the
// hidden buttons its picture buttons stand over, its pictures and its tips.
#pragma once

#define IDD_STARTUP_WIZARD 5003
#define IDC_STARTUP_NEXT_TIME 5014
#define IDC_STARTUP_DESIGN 5015
#define IDC_STARTUP_ANIMATION 5016
#define IDC_STARTUP_DRAWING 5017
#define IDC_STARTUP_OPEN 5018
#define IDC_STARTUP_TOUR 5019
#define IDC_STARTUP_SAMPLES 5020
#define IDC_STARTUP_ONLINE 5021

// Pictures of type "PNG": the background, then each button's strip of frames.
#define IDP_STARTUP_BACKGROUND 732
#define IDP_STARTUP_DESIGN 733
#define IDP_STARTUP_DRAWING 734
#define IDP_STARTUP_OPEN 735
#define IDP_STARTUP_SAMPLES 736
#define IDP_STARTUP_TOUR 737
#define IDP_STARTUP_NEXT_TIME_ON 738
#define IDP_STARTUP_CLOSE 739
#define IDP_STARTUP_NEXT_TIME_OFF 741

#define IDS_TIP_NO_TEMPLATES 191
#define IDS_TIP_NO_SAMPLES 813
#define IDS_PUBLICATION_TYPES 209
