#error "tavrine_core is platform-neutral: <glib-object.h> belongs in src/platform/gtk"
