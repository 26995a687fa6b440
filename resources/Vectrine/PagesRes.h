// String ids of pages, page hints, page sizes and layers (Pages.rc2).
#pragma once

#define IDS_PAGE_HINT_TEXT 580
#define IDS_PAPER_LETTER 586
#define IDS_PAPER_LEGAL 587
#define IDS_PAPER_TABLOID 588
#define IDS_PAPER_LEDGER 589
#define IDS_PAPER_A3 590
#define IDS_PAPER_A4 591
#define IDS_PAPER_A5 592
#define IDS_PAPER_B5 593
#define IDS_LAYER_PAPER 594
#define IDS_LAYER_DEFAULT 805
#define IDS_ANIM_WEB_BUTTON 876
#define IDS_ANIM_BANNER_AD 877
#define IDS_ANIM_MEDIUM_LOGO 878
#define IDS_ANIM_SMALL_LOGO 879
#define IDS_ANIM_LARGE_LOGO 880
#define IDS_CREATING_ANIMATION 892
#define IDS_ANIM_SMALL_ICON 907
#define IDS_ANIM_MEDIUM_ICON 908
#define IDS_ANIM_HORIZONTAL_RULE 909
#define IDS_ANIM_LARGE_ICON 1806

// Icons of the page-hint kinds.
#define IDI_PAGE_HINT_0 218
#define IDI_PAGE_HINT_3 219
#define IDI_PAGE_HINT_1 220
#define IDI_PAGE_HINT_2 221

// Names of the web rollover-state layers.
#define IDS_ROLLOVER_NORMAL 1033
#define IDS_ROLLOVER_OVER 1034
#define IDS_ROLLOVER_DOWN 1035
#define IDS_ROLLOVER_DOWN_OVER 1036
