# design template files read into a set, then cloned, written back, searched and merged (seeds: small sets of every section)
fuzz_target wizard_templates --seeds fuzz/browser/seeds/wizard_templates -max_len=16384 -dict=fuzz/browser/wizard_templates.dict
