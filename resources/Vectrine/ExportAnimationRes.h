// Ids of the animation export (ExportAnimation.rc2).
#pragma once

// Export Animation... (the animation toolbar and the frame context menu).
#define ID_FILE_EXPORT_ANIMATION 33208

// The caption of the video export's dialogs.
#define IDS_EXPORT_TO_VIDEO 223
