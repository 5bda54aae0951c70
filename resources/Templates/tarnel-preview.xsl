<?xml version="1.0" encoding="UTF-8"?>
<!-- The Tarnel preview of an online search result: cover, title, publisher and plot. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
    <xsl:include href="tarnel-common.xsl"/>
    <xsl:output method="html" encoding="UTF-8" indent="no"/>

    <xsl:template match="/">
        <xsl:variable name="comic" select="/*/comiclist/comic[1]"/>
        <html>
            <head>
                <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
                <link rel="stylesheet" type="text/css" href="{/*/metadata/stylesheet}"/>
            </head>
            <body>
                <table><tr>
                    <td valign="top">
                        <xsl:choose>
                            <xsl:when test="normalize-space($comic/coverfront) != ''">
                                <a href="file:///front.html"><img class="cover" src="{$comic/coverfront}" width="120"/></a>
                            </xsl:when>
                            <xsl:otherwise>
                                <a href="http://searchcover.html/"><img class="cover" src="tarnel-nocover.png" width="120"/></a>
                            </xsl:otherwise>
                        </xsl:choose>
                    </td>
                    <td valign="top">
                        <h1><xsl:value-of select="$comic/fulltitle"/></h1>
                        <p class="publisher">
                            <xsl:value-of select="$comic/publisher/displayname"/>
                            <xsl:if test="normalize-space($comic/publicationdate/date) != ''">
                                <xsl:text> &#183; </xsl:text>
                                <xsl:value-of select="$comic/publicationdate/date"/>
                            </xsl:if>
                        </p>
                        <xsl:if test="normalize-space($comic/mainsection/plot) != ''">
                            <div class="plot">
                                <xsl:call-template name="lines">
                                    <xsl:with-param name="text" select="$comic/mainsection/plot"/>
                                </xsl:call-template>
                            </div>
                        </xsl:if>
                    </td>
                </tr></table>
            </body>
        </html>
    </xsl:template>
</xsl:stylesheet>
