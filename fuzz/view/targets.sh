# the view's stored values ("Snap Grid", "DocPrintInfo", "Selection",
# "MainWindow"), the first byte choosing which: read, stored again and read back
fuzz_target view_values --seeds fuzz/view/kept --prepare fuzz_view_values_seeds -max_len=4096
