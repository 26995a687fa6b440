# connector and dimension-line records (seeds: every router kind, glued in a group, written by the seed program)
# Runs only when named until the open fault is mended: a connector read inside
# the observer list of the object it glues to, outside a document, keeps that
# object alive while the object's observer list keeps the connector (a cycle
# the leak checker reports when the record is let go).
fuzz_target connectors --prepare fuzz_connectors_seeds --by-name -max_len=16384
