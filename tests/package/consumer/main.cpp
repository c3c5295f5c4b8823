#include <Plexa.h>

#include <cstdio>

// Opens the bundle folder given as argument and prints its store id and floor count.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string root = argv[1];
    const auto parser = plexa::CMapMetadataParser::create();
    if (!parser->parseFile(root + "/project.xml"))
        return 1;
    const auto map = parser->mapMetaData();
    map->setValidated(plexa::MapValidator(map).validate());
    const plexa::MapBundle bundle(map, root, false);
    std::printf("store %d, %zu floors, %s\n", bundle.getStoreID(), bundle.getFloorCount(),
        bundle.validated() ? "validated" : "not validated");
    return 0;
}
