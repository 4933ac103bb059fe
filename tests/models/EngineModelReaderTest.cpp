// The engine model reader on model text parsed from memory.
#include "models/EngineModelReader.h"
#include "models/xml/XmlParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A complete material with every attribute the reader requires; tests break it by removing one
// piece, or give it a colour map by inserting a texture element before its closing tag.
const char* const MATERIAL_WITHOUT_TEXTURE =
    "<material name='plain' opacity='0.5'>"
    "<ambient r='0.1' g='0.2' b='0.3' a='0.4'/><diffuse r='1' g='1' b='1' a='1'/>"
    "<specular r='0' g='0' b='0' a='1'/></material>";

// Returns the plain material with a texture element naming `colormap` just before the closing tag.
std::string TexturedMaterial(const std::string& colormap)
{
    std::string plain = MATERIAL_WITHOUT_TEXTURE;
    // 11 is the length of "</material>", so that tag is swapped for the texture element followed
    // by a new closing tag; for "a.png" the result ends "<texture colormap='a.png'/></material>".
    return plain.replace(plain.find("</material>"), 11, "<texture colormap='" + colormap + "'/></material>");
}

// Builds one vertex with every attribute but u0, which a caller may pass in `extra` (for example
// "u0='0.25'"); without it the reader's default u0 of -1 shows. %g prints 2.0f as "2", keeping the
// element short.
std::string Vertex(float x, float y, float z, const char* extra = "")
{
    char text[256];
    // The buffer holds the fixed text plus short extras; snprintf cuts anything longer at 255
    // characters.
    std::snprintf(text, sizeof text,
                  "<vertex x='%g' y='%g' z='%g' %s v0='0.5' u1='0' v1='0' u2='0' v2='0' u3='0' v3='0' r='1' g='0' "
                  "b='0' a='1'/>",
                  x, y, z, extra);
    return text;
}

// A model of one material and one sub-object with the given vertices and faces.
std::string Model(const std::string& vertices, int vertexCount, const std::string& faces, int faceCount)
{
    // Position and orientation are fixed so the first test can check them, and the counts are
    // written apart from the elements so a test can state counts that disagree with what the text
    // holds.
    return "<?xml version='1.0'?><MorvaModelFormat><model name='m' numsubobjects='1' nummaterials='1'>"
           + std::string(MATERIAL_WITHOUT_TEXTURE) + "<object name='o' numvertices='" + std::to_string(vertexCount)
           + "' numfaces='" + std::to_string(faceCount)
           + "'><position x='1' y='2' z='3'/><orientation angle='90' x='0' y='1' z='0'/>" + vertices + faces
           + "</object></model></MorvaModelFormat>";
}

// A model of the given materials and no sub-objects.
std::string Materials(const std::string& materials, int count)
{
    // With numsubobjects 0 no object element is needed, so only the model and material reading are
    // exercised.
    return "<MorvaModelFormat><model name='m' numsubobjects='0' nummaterials='" + std::to_string(count) + "'>"
           + materials + "</model></MorvaModelFormat>";
}

// The messages as the loader prints them.
std::string Printed(const EngineModelReadResult& result)
{
    // A LINE message gets a newline after its text and a TEXT message does not; joined this way
    // the string matches the loader's output, where the closing face count has no newline.
    std::string text;
    for (const EngineModelMessage& message : result.messages)
        text += message.text + (message.kind == EngineModelMessage::LINE ? "\n" : "");
    return text;
}

EngineModelReadResult Read(const std::string& text, EngineModel& model)
{
    XmlParseResult parse;
    // The root name passed in is the one the parser is asked to find.
    XmlNode root = ParseXmlText(text.c_str(), "MorvaModelFormat", &parse);
    // A parse error fails the test with the offending text but does not stop it; the reader still
    // runs on whatever root came back.
    EXPECT_EQ(parse.error, XML_NO_ERROR) << text;
    return ReadEngineModel(root, model);
}

// The bounds start inverted, min at 999999 and max at -999999, so the first vertex folded in
// replaces both; a model with no vertices, or an abandoned one, keeps these values.
void ExpectFarAwayBounds(const EngineModel& model)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.boundsMin[i], 999999.0f) << i;
        EXPECT_EQ(model.boundsMax[i], -999999.0f) << i;
    }
}

} // namespace

TEST(EngineModelReader, ReadsMaterialsVerticesFacesNormalsAndBounds)
{
    // Six vertices against numvertices 5, so the sixth must be dropped; vertices 0 and 2 set u0
    // and the rest leave it at its default.
    std::string vertices = Vertex(0, 0, 0, "u0='0.25'") + Vertex(0, 0, 2) + Vertex(2, 0, 0, "u0='-1'")
                           + Vertex(2, 0, 2) + Vertex(1, 5, 1) + Vertex(9, 9, 9); // the last one is extra
    // The first face names a material and three corners, the second has a fourth corner d, and the
    // third repeats vertex 4, so two of its edges are equal.
    std::string faces = "<face a='0' b='1' c='2' materialindex='0'/>"
                        "<face a='0' b='1' c='3' d='2'/>"
                        "<face a='0' b='4' c='4'/>";
    EngineModel model;
    // Set before reading: the reader fills the record from the tree but leaves the file name as it
    // was.
    model.fileName = "kept.xml";
    // A second read into the same record starts over.
    Read(Model(vertices, 5, faces, 3), model);
    EngineModelReadResult result = Read(Model(vertices, 5, faces, 3), model);
    EXPECT_FALSE(result.abandoned);
    // The face count is the one message without an end of line.
    EXPECT_EQ(Printed(result), "\nWARNING: No colormap information found.\n\nNum of faces: 3");
    // Two messages: the no-colormap warning for the one untextured material, then the face count.
    ASSERT_EQ(result.messages.size(), 2u);
    EXPECT_EQ(result.messages[1].kind, EngineModelMessage::TEXT);
    // No material has a texture element, so nothing is queued for loading.
    EXPECT_TRUE(result.textureLoads.empty());
    ASSERT_TRUE(model.IsLoaded());
    EXPECT_EQ(model.name, "m");
    EXPECT_EQ(model.fileName, "kept.xml");

    ASSERT_EQ(model.materials.size(), 1u);
    const ModelMaterial& material = model.materials[0];
    // A material without a texture element keeps an empty colormap and the NO_TEXTURE marker.
    EXPECT_EQ(material.colormap, "");
    EXPECT_EQ(material.texture, ModelMaterial::NO_TEXTURE);
    EXPECT_EQ(material.opacity, 0.5f);
    EXPECT_EQ(material.ambient[2], 0.3f);

    ASSERT_EQ(model.subObjects.size(), 1u);
    const ModelSubObject& sub = model.subObjects[0];
    EXPECT_EQ(sub.name, "o");
    EXPECT_EQ(sub.position[2], 3.0f);
    EXPECT_EQ(sub.orientationAngle, 90.0f);
    EXPECT_EQ(sub.orientationAxis[1], 1.0f);
    ASSERT_EQ(sub.vertices.size(), 5u) << "vertices beyond numvertices are ignored";
    EXPECT_EQ(sub.vertices[0].u0, 0.25f);
    EXPECT_EQ(sub.vertices[1].u0, -1.0f) << "no u0";
    // An explicit u0='-1' reads the same as the default.
    EXPECT_EQ(sub.vertices[2].u0, -1.0f);
    EXPECT_EQ(sub.vertices[1].v0, 0.5f);
    EXPECT_EQ(sub.vertices[1].r, 1.0f);
    ASSERT_EQ(sub.faces.size(), 3u);
    // (B - A) x (C - A) = (0, 0, 2) x (2, 0, 0) = (0, 4, 0): up.
    EXPECT_EQ(sub.faces[0].normal[0], 0.0f);
    // The cross product (0, 4, 0) divided by its length 4 gives the unit normal (0, 1, 0).
    EXPECT_EQ(sub.faces[0].normal[1], 1.0f);
    EXPECT_EQ(sub.faces[0].materialIndex, 0);
    // A face of three corners leaves d at -1.
    EXPECT_EQ(sub.faces[0].d, -1);
    EXPECT_EQ(sub.faces[1].d, 2);
    EXPECT_EQ(sub.faces[1].materialIndex, -1) << "no materialindex";
    // Corners 0, 4, 4 give B - A equal to C - A, so the cross product is zero and is not
    // normalised.
    for (float n : sub.faces[2].normal)
        EXPECT_EQ(n, 0.0f) << "a degenerate face keeps the zero normal";

    // Y runs from 0 at vertex 0 to 5 at vertex 4; the dropped vertex at (9, 9, 9) does not widen
    // the box.
    EXPECT_EQ(sub.boundsMin[1], 0.0f);
    EXPECT_EQ(sub.boundsMax[1], 5.0f);
    // The model's box joins its sub-objects' boxes: z from 0, x up to 2 at vertices 2 and 3.
    EXPECT_EQ(model.boundsMin[2], 0.0f);
    EXPECT_EQ(model.boundsMax[0], 2.0f);
}

// Element and attribute names match whatever their letter case, the root name given to the parser
// included.
TEST(EngineModelReader, NamesMatchInAnyLetterCase)
{
    std::string text = "<MORVAMODELFORMAT><Model NAME='m' NumSubObjects='1' NumMaterials='0'>"
                       "<Object Name='o' numVertices='1' NUMFACES='0'><Position X='0' Y='0' Z='0'/>"
                       "<VERTEX X='4' Y='5' Z='6' U0='0.5'/></Object></Model></MORVAMODELFORMAT>";
    EngineModel model;
    EngineModelReadResult result = Read(text, model);
    // With no materials there is no colormap warning; only the face count of 0 is printed.
    EXPECT_EQ(Printed(result), "\nNum of faces: 0");
    ASSERT_TRUE(model.IsLoaded());
    ASSERT_EQ(model.subObjects.size(), 1u);
    ASSERT_EQ(model.subObjects[0].vertices.size(), 1u);
    EXPECT_EQ(model.subObjects[0].vertices[0].z, 6.0f);
    EXPECT_EQ(model.subObjects[0].vertices[0].u0, 0.5f);
}

// A self-closing model element with both counts at zero.
TEST(EngineModelReader, NoSubObjectsGiveTheFarAwayBounds)
{
    EngineModel model;
    EngineModelReadResult result =
        Read("<MorvaModelFormat><model name='empty' numsubobjects='0' nummaterials='0'/></MorvaModelFormat>", model);
    // No sub-object means not even a face count is printed.
    EXPECT_EQ(Printed(result), "");
    ASSERT_TRUE(model.IsLoaded());
    ExpectFarAwayBounds(model);
}

TEST(EngineModelReader, EachMissingRequiredValueAbandonsTheModel)
{
    struct Case {
        std::string from, to, message;
    };
    // The intact model: one material, one vertex, no faces.
    const std::string good = Model(Vertex(0, 0, 0), 1, "", 0);
    const Case cases[] = {
        {"name='m'", "", "Model Name not found in the xml!"},
        {"numsubobjects='1'", "", "numsubobjects tag not found in the xml!"},
        {"nummaterials='1'", "", "nummaterials tag not found in the xml!"},
        {"name='plain'", "", "name tag not found in material tag!"},
        {"opacity='0.5'", "", "opacity attribute not found in material tag!"},
        {"<ambient r='0.1'", "<ambient", "r attribute not found in the ambient tag!"},
        {"g='0.2'", "", "g attribute not found in the ambient tag!"},
        {"b='0.3'", "", "b attribute not found in the ambient tag!"},
        {"a='0.4'", "", "a attribute not found in the ambient tag!"},
        {"<diffuse r='1'", "<diffuse", "r attribute not found in the diffuse tag!"},
        {"<diffuse r='1' g='1'", "<diffuse r='1'", "g attribute not found in the diffuse tag!"},
        {"<diffuse r='1' g='1' b='1'", "<diffuse r='1' g='1'", "gb attribute not found in the diffuse tag!"},
        {"b='1' a='1'/><specular", "b='1'/><specular", "a attribute not found in the diffuse tag!"},
        {"<specular r='0'", "<specular", "r attribute not found in the specular tag!"},
        {"<specular r='0' g='0'", "<specular r='0'", "g attribute not found in the specular tag!"},
        {"<specular r='0' g='0' b='0'", "<specular r='0' g='0'", "b attribute not found in the specular tag!"},
        {"b='0' a='1'/></material>", "b='0'/></material>", "a attribute not found in the specular tag!"},
        {"</material>", "<texture/></material>", "colormap attribute not found in the texture tag!"},
        // A missing colour element has none of its attributes.
        {"<ambient r='0.1' g='0.2' b='0.3' a='0.4'/>", "", "r attribute not found in the ambient tag!"},
    };
    // Each case breaks one value in a fresh copy of the intact text and expects the reader to give
    // up with its message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text = good;
        // The first occurrence of `from` is replaced, which is why several cases include the
        // element name: r='1' also appears in the vertex, so "<diffuse r='1'" picks out the
        // diffuse one.
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // A fresh record per case, so nothing carries over between them.
        EngineModel model;
        EngineModelReadResult result = Read(text, model);
        EXPECT_TRUE(result.abandoned);
        // An abandoning message is the reason between a leading newline and a fixed suffix with
        // its own newline.
        EXPECT_EQ(Printed(result), "\n" + c.message + " Not a valid Morva Engine Model file!\n");
        // Whichever value is missing, nothing read before it stays in the record: lists and counts
        // are empty and the bounds are back at their starting values.
        EXPECT_FALSE(model.IsLoaded());
        EXPECT_TRUE(model.materials.empty());
        EXPECT_TRUE(model.subObjects.empty());
        EXPECT_EQ(model.materialCount, 0u);
        EXPECT_EQ(model.subObjectCount, 0u);
        ExpectFarAwayBounds(model);
    }
}

TEST(EngineModelReader, ColourMapsAreListedForLoadingInFileOrder)
{
    EngineModel model;
    // Four materials, the second and fourth textured, so the warnings and the loads alternate.
    EngineModelReadResult result = Read(Materials(std::string(MATERIAL_WITHOUT_TEXTURE) + TexturedMaterial("a.png")
                                                      + MATERIAL_WITHOUT_TEXTURE + TexturedMaterial("b.bmp"),
                                                  4),
                                        model);
    const std::string warning = "\nWARNING: No colormap information found.\n";
    // One warning for each untextured material, the first and the third.
    EXPECT_EQ(Printed(result), warning + warning);
    ASSERT_EQ(result.textureLoads.size(), 2u);
    // `material` is the material's index, and `messagesBefore` says how many messages precede the
    // load: a.png after the first warning (1), b.bmp after both (2).
    EXPECT_EQ(result.textureLoads[0].material, 1u);
    EXPECT_EQ(result.textureLoads[0].colormap, "a.png");
    EXPECT_EQ(result.textureLoads[0].messagesBefore, 1u);
    EXPECT_EQ(result.textureLoads[1].material, 3u);
    EXPECT_EQ(result.textureLoads[1].colormap, "b.bmp");
    EXPECT_EQ(result.textureLoads[1].messagesBefore, 2u);
    ASSERT_EQ(model.materials.size(), 4u);
    EXPECT_EQ(model.materials[1].colormap, "a.png");
    // Texture 0, not NO_TEXTURE, marks a material with a colour map that the reader itself did not
    // load.
    EXPECT_EQ(model.materials[1].texture, 0u) << "not loaded by the reader";
    EXPECT_EQ(model.materials[2].texture, ModelMaterial::NO_TEXTURE);

    // A colour map met before the model is abandoned is still listed.
    std::string broken = MATERIAL_WITHOUT_TEXTURE;
    // 13 is the length of "opacity='0.5'", so the material loses its opacity attribute.
    broken.replace(broken.find("opacity='0.5'"), 13, "");
    // The same record and result are reused; the record starts over on this read.
    result = Read(Materials(TexturedMaterial("a.png") + broken, 2), model);
    EXPECT_TRUE(result.abandoned);
    ASSERT_EQ(result.textureLoads.size(), 1u);
    EXPECT_EQ(result.textureLoads[0].colormap, "a.png");
    // No warning came before the textured first material, so the count is 0.
    EXPECT_EQ(result.textureLoads[0].messagesBefore, 0u);
    // The textured material read before the failure is gone from the record too.
    EXPECT_TRUE(model.materials.empty());
}

TEST(EngineModelReader, LyingCountsAreCutToWhatTheTreeHolds)
{
    EngineModel model;
    // Two vertices against 2000000000, a face whose third corner names vertex 7, and numfaces of
    // -1.
    EngineModelReadResult result = Read(Model(Vertex(0, 0, 0) + Vertex(1, 0, 0), 2000000000,
                                              "<face a='0' b='1' c='7'/>", -1),
                                        model);
    EXPECT_FALSE(result.abandoned);
    // -1 reads as the largest count.
    EXPECT_EQ(Printed(result), "\nWARNING: No colormap information found.\n"
                               "\nWARNING: numvertices is 2000000000 but only 2 vertex elements are present.\n"
                               "\nWARNING: numfaces is 4294967295 but only 1 face elements are present.\n"
                               "\nNum of faces: 1");
    ASSERT_EQ(model.subObjects.size(), 1u);
    // The stored count is the cut one, matching the vertex list.
    EXPECT_EQ(model.subObjects[0].vertexCount, 2u);
    ASSERT_EQ(model.subObjects[0].vertices.size(), 2u);
    ASSERT_EQ(model.subObjects[0].faces.size(), 1u);
    // A face naming a vertex that does not exist gets no normal.
    EXPECT_EQ(model.subObjects[0].faces[0].normal[1], 0.0f);

    std::string text = Model(Vertex(0, 0, 0), 1, "", 0);
    // 34 is the length of the replaced attribute pair; the counts rise to 3 and 9 while one
    // material and one object remain.
    text.replace(text.find("numsubobjects='1' nummaterials='1'"), 34, "numsubobjects='3' nummaterials='9'");
    result = Read(text, model);
    // The two count warnings come first, nummaterials before numsubobjects, then the material's
    // own warning.
    EXPECT_EQ(Printed(result), "\nWARNING: nummaterials is 9 but only 1 material elements are present.\n"
                               "\nWARNING: numsubobjects is 3 but only 1 object elements are present.\n"
                               "\nWARNING: No colormap information found.\n"
                               "\nNum of faces: 0");
    // Both counts are cut to the single element the tree holds.
    EXPECT_EQ(model.materialCount, 1u);
    EXPECT_EQ(model.subObjectCount, 1u);
    EXPECT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.subObjects.size(), 1u);
}

TEST(EngineModelReader, NumbersReadAsTheCLibraryReadsThem)
{
    // Reals as float(atof) and integers as atoi, bit for bit, including the
    // forms the C library reads in ways of its own.
    const char* const reals[] = {"0.1", "-0", "-0.000", "1.", ".5", "-.5", "+2.25", "123456.789", "0.3333333333",
                                 "9007199254740993", "1234567890123456789012", "0.00000000000000000000001",
                                 "3.4028236e38", "1e3", "1.5E-2", "0x1p3", "  7.5", "inf", "-nan", "12abc", "1,5",
                                 ".", "-", "", "1e", "16777217", "0.1000000000000000055511151231257827"};
    // Each text goes into both a and d of a face.
    const char* const integers[] = {"0", "-7", "+12", "123456789", "2147483647", "2147483648", "-2147483649",
                                    "99999999999", "  42", "4x", "-", "", "007", "1.9"};
    std::string vertices;
    for (const char* real : reals)
        vertices += std::string("<vertex x='") + real + "' u0='" + real + "'/>";
    std::string faces;
    for (const char* integer : integers)
        faces += std::string("<face a='") + integer + "' b='0' c='0' d='" + integer + "'/>";
    // The counts follow the arrays, so none is cut and every element is read.
    const int vertexCount = sizeof reals / sizeof reals[0];
    const int faceCount = sizeof integers / sizeof integers[0];
    EngineModel model;
    Read(Model(vertices, vertexCount, faces, faceCount), model);
    ASSERT_EQ(model.subObjects.size(), 1u);
    const ModelSubObject& sub = model.subObjects[0];
    ASSERT_EQ(sub.vertices.size(), static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        // Built the same way the reader must: atof to a double, then narrowed to float.
        const float expected = static_cast<float>(std::atof(reals[i]));
        // The bits are compared so that -0 against 0 tells them apart and a NaN matches a NaN,
        // neither of which == would do.
        EXPECT_EQ(std::memcmp(&sub.vertices[i].x, &expected, sizeof expected), 0)
            << reals[i] << ": " << sub.vertices[i].x << " != " << expected;
        EXPECT_EQ(std::memcmp(&sub.vertices[i].u0, &expected, sizeof expected), 0) << reals[i];
    }
    ASSERT_EQ(sub.faces.size(), static_cast<size_t>(faceCount));
    for (int i = 0; i < faceCount; ++i) {
        EXPECT_EQ(sub.faces[i].a, std::atoi(integers[i])) << integers[i];
        // d is compared too, so an attribute that is present overrides its default of -1.
        EXPECT_EQ(sub.faces[i].d, std::atoi(integers[i])) << integers[i];
    }
}

TEST(EngineModelReader, FirstOfRepeatedAttributesCountsInAnyOrder)
{
    // Attributes out of the usual order, one of them twice: the first wins,
    // as for a lookup by name.
    std::string vertices = "<vertex a='0.25' X='1' x='2' z='3' y='4' U0='0.5' v0='0.75' u0='9'/>";
    EngineModel model;
    // The face sets materialindex first, C in capitals and a twice; the first a, 0, wins and the
    // missing d keeps -1.
    Read(Model(vertices, 1, "<face materialindex='2' C='0' a='0' b='0' a='5'/>", 1), model);
    ASSERT_EQ(model.subObjects.size(), 1u);
    const ModelVertex& v = model.subObjects[0].vertices[0];
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 4.0f);
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_EQ(v.u0, 0.5f);
    EXPECT_EQ(v.v0, 0.75f);
    EXPECT_EQ(v.a, 0.25f);
    const ModelFace& face = model.subObjects[0].faces[0];
    EXPECT_EQ(face.a, 0);
    EXPECT_EQ(face.d, -1);
    EXPECT_EQ(face.materialIndex, 2);
}
