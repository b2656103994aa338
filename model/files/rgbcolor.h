// One colour register's intensities, as palettes and pictures hold them.
#ifndef FILES_RGBCOLOR_H
#define FILES_RGBCOLOR_H

// Each 0 to 63.
struct rgbcolor {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
};

#endif
