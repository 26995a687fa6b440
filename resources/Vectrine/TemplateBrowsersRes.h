// The design browsers of templates, samples and page types.
#pragma once

#define IDS_TEMPLATES_CAPTION 1714
#define IDS_SAMPLES_CAPTION 1780
#define IDS_SCRATCH_CAPTION 1713
#define IDS_CUSTOM_PAGE_SETUP 1701
#define IDS_TEMPLATES_MISSING 8018
#define IDS_TEMPLATES_NONE 8019
