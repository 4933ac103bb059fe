/*
 * Asks the driver for its largest anisotropy and gives it to the bound 2D texture.
 */
#include "render/TextureFiltering.h"

#include <GL/glew.h>

void SetMaximumAnisotropy()
{
    GLfloat maximum = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maximum);
}
