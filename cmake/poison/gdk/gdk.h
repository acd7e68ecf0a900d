#error "tavrine_core is platform-neutral: <gdk/gdk.h> belongs in src/platform/gtk"
