# DXF drawings (seeds: small drawings of every entity kind the reader knows)
fuzz_target cad_dxf --seeds fuzz/cad/seeds/cad_dxf -max_len=65536
# The DXF writer's drawings read back (seeds: a few layers with polylines)
fuzz_target cad_dxf_writer --seeds fuzz/cad/seeds/cad_dxf_writer -max_len=4096
