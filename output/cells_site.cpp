#include "output/celltables.h"
#include "output/datasheetcells.h"

namespace cellmap {

// The site and its zoning (SHIKICHI), and three lines of each building (TATEMONOBETU) at
// building 1's rows, repeated for buildings 2 and 3.
QList<Table> SiteTables()
{
    return {Table{Routine::Site, Part::Shikichi},
            Table{Routine::Site, Part::TatemonoBetu, Layout::Buildings}};
}

} // namespace cellmap

void WriteSiteCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Site, record, DataSheet);
}
