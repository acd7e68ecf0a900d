#error "tavrine_core is platform-neutral: <glib.h> belongs in src/platform/gtk"
