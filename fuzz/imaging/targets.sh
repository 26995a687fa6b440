# picture files of every format the toolkit reads (seeds: small pictures it wrote)
fuzz_target imaging_files --prepare fuzz_imaging_seeds --seeds fuzz/imaging/seeds/imaging_files -max_len=65536
# stored toolkit-backed bitmaps: picture-file and raw forms, current and older
fuzz_target imaging_ltb_stored --prepare fuzz_imaging_seeds -max_len=65536
# Photo CD overview files (seeds: overviews of none to two thumbnails)
fuzz_target imaging_pcd_overview --prepare fuzz_imaging_seeds -max_len=131072
