# shared bitmaps, bitmap fills and transparencies, display lists and their
# table, the older transparency gallery and thumbnail files: read, then
# stored again (seeds: one of each current form)
fuzz_target bitmap_tables --prepare fuzz_bitmap_tables_seeds -max_len=16384
