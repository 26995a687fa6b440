// String ids of the recent-file history (Recent.rc2).
#pragma once

#define IDS_HISTORY_GROUPS 8027
