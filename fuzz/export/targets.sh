# Template files: the shipped ones and whatever the fuzzer makes of them
fuzz_target export_templates --seeds resources/templates -max_len=65536
# Option value texts, as preset attributes and as stored names
fuzz_target export_option_texts --seeds resources/templates -max_len=256
# Windows Media profile texts: the shipped presets' embedded profiles
fuzz_target export_profile_texts --seeds fuzz/export/seeds/profiles -max_len=16384
# Saved compressor settings
fuzz_target export_compressor_settings -max_len=64
# Media types, format blocks and samples of capture devices (seeds: inputs that once failed; the first bytes choose the types)
fuzz_target export_media_types --seeds fuzz/export/media-type-seeds -max_len=4096
