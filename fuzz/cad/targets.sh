# DXF drawings (seeds: small drawings of every entity kind the reader knows)
fuzz_target cad_dxf --seeds fuzz/cad/seeds/cad_dxf -max_len=65536
