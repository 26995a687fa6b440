# effects of objects (layer effects holder, instant 3-D) and instant-effect files
fuzz_target object_effects --prepare fuzz_object_effects_seeds -max_len=8192
