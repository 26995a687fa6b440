// Ids of the Animation Preview dialog (AnimationPreview.rc2).
#pragma once

#define IDD_ANIMATION_PREVIEW 2635
#define IDC_ANIM_PREVIEW_PANE 3412
#define IDC_ANIM_PREVIEW_FRAME 4083

// The transport buttons, and the commands they send.
#define ID_ANIM_PREVIEW_PLAY 33234
#define ID_ANIM_PREVIEW_STOP 33235
#define ID_ANIM_PREVIEW_BACK 33236
#define ID_ANIM_PREVIEW_FORWARD 33237

#define IDS_ANIM_PREVIEW_PLAYING 1173
// The Close button's tip.
#define IDS_ANIM_PREVIEW_CLOSE 904

// The buttons' pictures: normal, pressed, disabled and lit.
#define IDB_ANIM_PLAY 366
#define IDB_ANIM_PLAY_DOWN 368
#define IDB_ANIM_PLAY_OFF 369
#define IDB_ANIM_PLAY_HOT 370
#define IDB_ANIM_STOP 372
#define IDB_ANIM_STOP_DOWN 375
#define IDB_ANIM_STOP_OFF 376
#define IDB_ANIM_STOP_HOT 374
#define IDB_ANIM_BACK 377
#define IDB_ANIM_BACK_DOWN 378
#define IDB_ANIM_BACK_OFF 380
#define IDB_ANIM_BACK_HOT 379
#define IDB_ANIM_FORWARD 381
#define IDB_ANIM_FORWARD_DOWN 382
#define IDB_ANIM_FORWARD_OFF 384
#define IDB_ANIM_FORWARD_HOT 383
