# The manual pages, shown by the help buttons and the manual menu item.
miltea_ship_dir(${CMAKE_CURRENT_LIST_DIR}/pages MANUAL)
