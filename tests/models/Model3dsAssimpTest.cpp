// The 3DS reader against an independent reader (libassimp) on files that
// assimp itself exported.
#include "models/mesh/Model3dsReader.h"
#include "util/FileBytes.h"

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Gathers one reader's results: the face count of each mesh, the total of drawn corners, and the
// box around every position. The box starts at ±1e9 so that the first position replaces it.
struct Counts {
    std::vector<unsigned> faces; // per mesh, sorted
    unsigned corners = 0;        // vertices drawn: three per face
    float min[3] = {1e9f, 1e9f, 1e9f}, max[3] = {-1e9f, -1e9f, -1e9f};
};

} // namespace

// Two test fixtures and one model from the source tree's Data folder.
const char* const FILES[] = {MORVA_TEST_DATA "/3ds/two_boxes.3ds", MORVA_TEST_DATA "/3ds/materials.3ds",
                             MORVA_SOURCE_DIR "/Data/3ds/boxes.3ds"};

TEST(Model3dsAssimpTest, MeshesFacesAndVerticesAgree)
{
    for (const char* file : FILES) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(ReadFileBytes(file, bytes, why)) << why;

        MeshModel model;
        // No axis swap, so the positions stay in the file's axes, as assimp gives them here
        // without post-processing.
        Model3dsReadResult result = Read3ds(bytes.data(), bytes.size(), file, false, model);
        ASSERT_FALSE(result.failed);
        Counts ours;
        for (const MeshObject& mesh : model.objects) {
            ours.faces.push_back(static_cast<unsigned>(mesh.faceCount));
            // The expansion gives three floats per drawn corner, so i % 3 is the axis.
            const Mesh3dsArrays arrays = ExpandMesh3ds(mesh, model.materials);
            ours.corners += static_cast<unsigned>(arrays.vertexCount);
            for (size_t i = 0; i < arrays.positions.size(); ++i) {
                ours.min[i % 3] = std::min(ours.min[i % 3], arrays.positions[i]);
                ours.max[i % 3] = std::max(ours.max[i % 3], arrays.positions[i]);
            }
        }

        // Without post-processing assimp keeps one mesh per object and
        // material and gives every face corner a vertex of its own.
        Assimp::Importer importer;
        // Flags 0 ask for no post-processing. The "3ds" hint picks the importer, since a memory
        // buffer has no file extension.
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "3ds");
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        Counts theirs;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            theirs.faces.push_back(mesh->mNumFaces);
            theirs.corners += mesh->mNumVertices;
            for (unsigned v = 0; v < mesh->mNumVertices; ++v)
                for (int k = 0; k < 3; ++k) {
                    theirs.min[k] = std::min(theirs.min[k], mesh->mVertices[v][k]);
                    theirs.max[k] = std::max(theirs.max[k], mesh->mVertices[v][k]);
                }
        }
        // Sorted because the two readers need not list meshes in the same order, so only the face
        // counts themselves are compared.
        std::sort(ours.faces.begin(), ours.faces.end());
        std::sort(theirs.faces.begin(), theirs.faces.end());
        EXPECT_EQ(ours.faces, theirs.faces);
        EXPECT_EQ(ours.corners, theirs.corners);
        // drawVertexCount must equal the corners of all expanded meshes.
        EXPECT_EQ(static_cast<unsigned>(model.drawVertexCount), theirs.corners);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(ours.min[k], theirs.min[k], 1e-4f) << k;
            EXPECT_NEAR(ours.max[k], theirs.max[k], 1e-4f) << k;
        }
    }
}

TEST(Model3dsAssimpTest, MaterialsAgree)
{
    for (const char* file : FILES) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(ReadFileBytes(file, bytes, why)) << why;
        MeshModel model;
        ASSERT_FALSE(Read3ds(bytes.data(), bytes.size(), file, false, model).failed);
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "3ds");
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();

        // The writer puts a default material first in the editor chunk: every
        // material is read, that one included, in the file's colours
        // (written as floats).
        ASSERT_EQ(model.materials.size(), scene->mNumMaterials);
        // Materials are compared by position, so both readers must keep the file's order.
        for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
            const aiMaterial* theirs = scene->mMaterials[m];
            const MeshMaterial& ours = model.materials[m];
            SCOPED_TRACE(ours.name);
            aiString name, texture;
            ASSERT_EQ(theirs->Get(AI_MATKEY_NAME, name), aiReturn_SUCCESS);
            EXPECT_EQ(ours.name, name.C_Str());
            aiColor3D diffuse;
            ASSERT_EQ(theirs->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
            EXPECT_TRUE(ours.hasColor);
            // assimp gives colours from 0 to 1 and ours run from 0 to 255. Half a unit allows for
            // rounding.
            EXPECT_NEAR(ours.color[0], diffuse.r * 255, 0.5f);
            EXPECT_NEAR(ours.color[1], diffuse.g * 255, 0.5f);
            EXPECT_NEAR(ours.color[2], diffuse.b * 255, 0.5f);
            // A material without a diffuse texture must have an empty texture file on our side.
            const bool textured = theirs->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == aiReturn_SUCCESS;
            EXPECT_EQ(ours.textureFile, textured ? texture.C_Str() : "");
        }
    }
}
