# DV frames and format blocks, whole, cut short and damaged
fuzz_target dv_aux --prepare fuzz_dv_aux_seeds -max_len=150000
# DV frames into the codec's decoder (seeds: the reader target's frames)
fuzz_target dv_decode --prepare fuzz_dv_aux_seeds -max_len=150000
# The sound of DV frames (seeds: the reader target's frames)
fuzz_target dv_audio --prepare fuzz_dv_aux_seeds -max_len=150000
# The engine's own DV decoder (seeds: the reader target's frames)
fuzz_target dv_software_decode --prepare fuzz_dv_aux_seeds -max_len=150000
