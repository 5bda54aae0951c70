<?xml version="1.0" encoding="UTF-8"?>
<!-- Pieces shared by the Tarnel details and preview templates. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

    <!-- A heading text of the page, as the database names it, else the given one. -->
    <xsl:template name="heading">
        <xsl:param name="id"/>
        <xsl:param name="fallback"/>
        <xsl:variable name="label" select="/*/localizedtemplatetexts/field[@id = $id]/@label"/>
        <xsl:choose>
            <xsl:when test="string($label) != ''"><xsl:value-of select="$label"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="$fallback"/></xsl:otherwise>
        </xsl:choose>
    </xsl:template>

    <!-- A field's label as the user named it, else the given one. -->
    <xsl:template name="field-label">
        <xsl:param name="id"/>
        <xsl:param name="fallback"/>
        <xsl:variable name="label" select="/*/comicmetadata/field[@id = $id]/@label"/>
        <xsl:choose>
            <xsl:when test="string($label) != ''"><xsl:value-of select="$label"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="$fallback"/></xsl:otherwise>
        </xsl:choose>
    </xsl:template>

    <!-- Long texts keep their line breaks ("<br>" in the item data) as line breaks, and
         nothing else of the text becomes markup. -->
    <xsl:template name="lines">
        <xsl:param name="text"/>
        <xsl:choose>
            <xsl:when test="contains($text, '&lt;br&gt;')">
                <xsl:value-of select="substring-before($text, '&lt;br&gt;')"/>
                <br/>
                <xsl:call-template name="lines">
                    <xsl:with-param name="text" select="substring-after($text, '&lt;br&gt;')"/>
                </xsl:call-template>
            </xsl:when>
            <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
        </xsl:choose>
    </xsl:template>

    <!-- One row of a details table, left out when the value is empty. -->
    <xsl:template name="row">
        <xsl:param name="id"/>
        <xsl:param name="fallback"/>
        <xsl:param name="value"/>
        <xsl:if test="normalize-space($value) != ''">
            <tr>
                <th>
                    <xsl:call-template name="field-label">
                        <xsl:with-param name="id" select="$id"/>
                        <xsl:with-param name="fallback" select="$fallback"/>
                    </xsl:call-template>
                </th>
                <td><xsl:value-of select="$value"/></td>
            </tr>
        </xsl:if>
    </xsl:template>

    <!-- The shown text of one user-defined value: the chosen values of a checkbox list joined,
         otherwise the value's own text (a checkbox's "Yes" or "No", a date as the user's
         locale writes it). -->
    <xsl:template name="user-value-text">
        <xsl:choose>
            <xsl:when test="values">
                <xsl:for-each select="values/value[normalize-space(.) != '']">
                    <xsl:if test="position() &gt; 1">, </xsl:if>
                    <xsl:value-of select="."/>
                </xsl:for-each>
            </xsl:when>
            <xsl:otherwise><xsl:value-of select="value[last()]"/></xsl:otherwise>
        </xsl:choose>
    </xsl:template>

    <!-- The rows of the user-defined values given, in the order they come (their fields'
         order); a value with nothing to show is left out. -->
    <xsl:template name="user-value-rows">
        <xsl:param name="values"/>
        <xsl:for-each select="$values">
            <xsl:variable name="text"><xsl:call-template name="user-value-text"/></xsl:variable>
            <xsl:if test="normalize-space($text) != ''">
                <tr class="userdefined">
                    <th><xsl:value-of select="userdefinedfield/label"/></th>
                    <td><xsl:value-of select="$text"/></td>
                </tr>
            </xsl:if>
        </xsl:for-each>
    </xsl:template>

    <!-- Ratings run from 0 to 10 stars, as in the item list. -->
    <xsl:template name="stars">
        <xsl:param name="rating"/>
        <xsl:variable name="whole" select="floor(number(concat('0', $rating)))"/>
        <xsl:variable name="shown">
            <xsl:choose>
                <xsl:when test="$whole &gt; 10">10</xsl:when>
                <xsl:otherwise><xsl:value-of select="$whole"/></xsl:otherwise>
            </xsl:choose>
        </xsl:variable>
        <span class="stars-on"><xsl:value-of select="substring('&#9733;&#9733;&#9733;&#9733;&#9733;&#9733;&#9733;&#9733;&#9733;&#9733;', 1, $shown)"/></span>
        <span class="stars-off"><xsl:value-of select="substring('&#9734;&#9734;&#9734;&#9734;&#9734;&#9734;&#9734;&#9734;&#9734;&#9734;', 1, 10 - $shown)"/></span>
    </xsl:template>

</xsl:stylesheet>
