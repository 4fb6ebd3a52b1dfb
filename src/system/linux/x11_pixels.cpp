// SPDX-License-Identifier: MIT
#include "system/linux/x11_pixels.h"

bool LaidOutAsQImage(xcb_connection_t* c, uint8_t depth, xcb_visualid_t visual) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Bytes must arrive least significant first, which is how a 32-bit QImage lies in memory on a
  // little-endian machine.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool thirtyTwoBits = false;
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
       xcb_format_next(&f)) {
    // The last pixmap format listed for this depth decides, and a depth with no pixmap format
    // leaves the answer false.
    if (f.data->depth == depth) thirtyTwoBits = f.data->bits_per_pixel == 32;
  }
  if (!thirtyTwoBits) return false;
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem;
         xcb_depth_next(&d)) {
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
           xcb_visualtype_next(&v)) {
        // Only the first visual with this id is judged; it must be TrueColor with red, green and
        // blue masks 0xff0000, 0xff00 and 0xff.
        if (v.data->visual_id != visual) continue;
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
               v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
      }
    }
  }
  // A visual id listed on no screen gives false.
  return false;
}
