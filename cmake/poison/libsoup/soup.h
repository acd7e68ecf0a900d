#error "tavrine_core is platform-neutral: <libsoup/soup.h> belongs in src/platform/gtk"
