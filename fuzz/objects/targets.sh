# drawing-object records (seeds: records of each class written by the seed program)
fuzz_target objects --seeds fuzz/objects/kept --prepare fuzz_objects_seeds -max_len=16384
