/*
 * Sets up and tears down the GL state for batches of camera-facing textured quads, used by both
 * the particle emitter and the rain. Call BeginBillboards before glBegin(GL_QUADS) and
 * EndBillboards after glEnd. FaceCameraFiltering runs once, after a texture is loaded.
 */
#include "particles/ParticleDrawing.h"

#include "core/Managers.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"

BillboardAxes BeginBillboards(float viewMatrix[16], GLenum blendDestination, GLuint texture)
{
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
    // With the column-major layout GL returns, these are the first two rows of the view rotation.
    // Because the rotation's inverse is its transpose, they give the camera's right and up
    // directions in world space.
    BillboardAxes axes{Vector3(viewMatrix[0], viewMatrix[4], viewMatrix[8]),
                       Vector3(viewMatrix[1], viewMatrix[5], viewMatrix[9])};
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blendDestination);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Without a texture the program would sample black; fixed function draws
    // the quads untextured in the particle colours instead.
    if (texture != 0 && Managers::shaderManager)
        if (Shader* shader = Managers::shaderManager->GetShader(SHADER_COLOR_WITH_TEXTURE))
            shader->Bind();
    return axes;
}

void EndBillboards()
{
    Shader::Unbind();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void FaceCameraFiltering(GLuint texture)
{
    if (texture == 0 || !GLEW_EXT_texture_filter_anisotropic)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
}
