#error "tavrine_core is platform-neutral: <jsc/jsc.h> belongs in src/platform/gtk"
