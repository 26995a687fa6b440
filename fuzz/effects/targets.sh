# effect parameter sets: loaded by reference, used, stored again
fuzz_target effects_sets --seeds fuzz/effects/kept --prepare fuzz_effects_seeds -max_len=8192
# transition parameter sets: loaded by reference, run on two frames, stored again
fuzz_target transition_sets --seeds fuzz/effects/kept-transitions --prepare fuzz_transition_seeds -max_len=8192
# procedural source sets, brushes, pens, run attributes and title columns: loaded, drawn, stored again
fuzz_target source_sets --prepare fuzz_source_seeds -max_len=8192
