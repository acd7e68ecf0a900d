#error "tavrine_core is platform-neutral: <gtk/gtk.h> belongs in src/platform/gtk"
